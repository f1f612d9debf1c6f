// The two pop-ups that point outside the game: the promotional banner and the rate prompt.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/event.h"
#include "platform/core/routine.h"
#include "platform/scene/bound_event.h"

namespace engine {
template <class T>
class Describer;
class Animator;
class GameObject;
class Image;
class Scene;
enum class LoadSceneMode;
}  // namespace engine

// Destroys `target` and itself after some seconds of real time.
class RealtimeDestroy : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  void Begin(engine::GameObject* victim, float seconds);

 private:
  engine::Routine Wait(float seconds);
};

class UI_Pnl_Baner : public engine::Component {
 public:
  engine::Ref<engine::Animator> Anim;  // bool "show"; optional
  std::string URL;                      // https page opened on Yes; "" none
  engine::BoundEvent OnYes;             // raised on Yes
  engine::Ref<engine::Image> Img;       // the banner's picture
  std::string Rus;                      // picture used instead on a Russian system; optional

  void Yes();
  void No();
  void OnEnable() override;
  static void describe(engine::Describer<UI_Pnl_Baner>& d);

 private:
  void ClosePanel();
  bool closing_ = false;
};

class RateUs : public engine::Component {
 public:
  engine::Ref<engine::Image> Img;
  engine::Ref<engine::GameObject> Panel;   // the prompt's panel, shown by the appearance
  std::vector<std::string> Sprites;        // pictures Show(i) can put in Img
  engine::Ref<engine::Animator> Anim;
  std::string AndroidRate;                 // the game's page, opened by Rate on every platform
  std::string iOsRate;                     // data only
  engine::Ref<engine::GameObject> CloseBtn;  // data only
  float ShowCloseBtnTime = 2;              // data only, s
  engine::Ref<engine::GameObject> Focus;   // takes the keyboard and pad focus when the prompt shows; optional

  // Creates the prompt from "Promo/RateUs", kept across scene loads, showing picture i.
  static void Show(int i);
  void Rate();
  void Close();

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<RateUs>& d);

 private:
  void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
  engine::Routine Appear();
  engine::Subscription sceneSub_;
};
