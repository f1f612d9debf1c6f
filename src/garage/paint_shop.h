// The paint section: tapping a swatch previews the paint on the displayed car with its price;
// Buy charges it and keeps it for that car; leaving without buying puts the kept paint back.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class AudioSource;
class AudioClip;
}  // namespace engine

class CarManager;

class Color_Buttons : public engine::Component {
 public:
  static constexpr int kPaintCount = 62;

  int Color_Price = 0;  // credits for the previewed paint
  engine::Ref<engine::GameObject> Game_Manager;  // the game manager's object, found at start
  engine::Ref<engine::GameObject> Current_Car;   // the displayed car, every frame
  engine::Ref<engine::Text> Color_Price_Text;
  engine::Ref<engine::AudioSource> Menu_Source;
  std::shared_ptr<engine::AudioClip> Paint_Select, Paint_Buy;
  std::vector<int> price;  // per-paint prices for Button_Color(id)

  // The fixed price of paint `id` by its band (1000, 3000, 2500, 5000 credits); -1 outside 0..61.
  static int BandPrice(int id);

  void Button_Color(int id);
  // Button_Color_ID0() ... Button_Color_ID61(): paint N at its band price.
  template <int N>
  void Button_Color_ID() {
    Preview(N, BandPrice(N));
  }
  void Purchase_Color();
  void Exit_Without_Buying();
  // A purchase is waiting for Buy: a paint was previewed since the last purchase or refusal.
  bool previewing() const { return previewing_; }

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<Color_Buttons>& d);

 private:
  // Previews paint `id` at `cost` on the displayed car; ignored (logged) for a bad id or cost.
  void Preview(int id, int cost);
  CarManager* Car() const;
  bool previewing_ = false;
  int previewCarId_ = -1;  // the car the preview was put on
};
