// The pop-ups made from resource templates: the information panel ("PanelInfo"), the yes/no
// confirmation ("DialogYN") and the desktop tutorial shown once over a paused race.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

// An information pop-up closed by a tap (its button calls Close).
class InfoPanel : public engine::Component {
 public:
  static constexpr const char* kTemplate = "PanelInfo";
  engine::Ref<engine::Text> Txt;

  // A new panel showing `info`; null (logged) when the template is missing.
  static InfoPanel* NewPanel(const std::string& info);
  void Close();
  static void describe(engine::Describer<InfoPanel>& d);
};

// A yes/no confirmation. Enter presses the focused button (the template focuses No, the safe
// answer), Escape answers No; the first answer closes it, so a key and a click in one frame
// never answer twice.
class UI_Dialog_YesNo : public engine::Component {
 public:
  static constexpr const char* kTemplate = "DialogYN";
  engine::Event<> OnYes;
  engine::Ref<engine::Text> Txt;
  engine::Ref<engine::GameObject> FirstSelected;  // given the keyboard and pad focus at start

  // A new dialog (the caller sets Txt and subscribes to OnYes); null (logged) without the template.
  static UI_Dialog_YesNo* Show();
  // The dialog open, if any (one at a time is what the menus show).
  static inline engine::Ref<UI_Dialog_YesNo> Current;

  void Yes();
  void No();
  void Close();
  bool closed() const { return closed_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UI_Dialog_YesNo>& d);

 private:
  bool closed_ = false;
};

// A tutorial pop-up for desktop players, shown once per Id over a paused race.
class Tutorial : public engine::Component {
 public:
  std::string Id;   // the preference "Tutorial <Id>" remembers it was shown
  bool mv = false;  // kept for the scene data; not read

  void Close();
  void Start() override;
  static void describe(engine::Describer<Tutorial>& d);

 private:
  engine::Routine PauseNextFrame();
};
