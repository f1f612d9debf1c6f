/*
 * Ties the UI helper classes, and the one enum they need here, to the text names by which they are
 * registered.
 */
#include "ui/register_ui_helpers.h"

#include "platform/scene/describe.h"
#include "ui/behaviours.h"
#include "ui/dialogs.h"
#include "ui/faders.h"
#include "ui/ratio_fitter.h"

void RegisterUiHelperTypes() {
  // The numbers must equal the FitType values in ratio_fitter.h, and the names those listed for
  // Type in RatioFitter::describe. A new fit type needs an entry here as well as a case in
  // RatioFitter::Update.
  engine::RegisterEnum<RatioFitter::FitType>({{"ChangeWidth", 0}, {"ChangeHeight", 1}, {"HideIfLess", 2},
                                              {"HideIfMore", 3}, {"CalcContentWidth", 4}});
  // Each string repeats its class name exactly. Renaming a class does not change its string, so
  // the registered name stays as it was until the string is edited too.
  engine::RegisterComponent<Fade_In>("Fade_In");
  engine::RegisterComponent<Fade_Out>("Fade_Out");
  engine::RegisterComponent<Fade_Shop>("Fade_Shop");
  engine::RegisterComponent<AlphaFade>("AlphaFade");
  engine::RegisterComponent<UIImageColorLerp>("UIImageColorLerp");
  engine::RegisterComponent<RatioFitter>("RatioFitter");
  engine::RegisterComponent<InfoPanel>("InfoPanel");
  engine::RegisterComponent<UI_Dialog_YesNo>("UI_Dialog_YesNo");
  engine::RegisterComponent<Tutorial>("Tutorial");
  engine::RegisterComponent<HideObjectOnPlatform>("HideObjectOnPlatform");
  engine::RegisterComponent<ActivateOnEnable>("ActivateOnEnable");
  engine::RegisterComponent<ZeroPosOnEnable>("ZeroPosOnEnable");
  engine::RegisterComponent<RandomActivate>("RandomActivate");
  engine::RegisterComponent<OpenUrl>("OpenUrl");
  engine::RegisterComponent<OpenScene>("OpenScene");
  engine::RegisterComponent<RotateTransform>("RotateTransform");
  engine::RegisterComponent<M_Test_Sp>("M_Test_Sp");
  engine::RegisterComponent<Plane_Flare>("Plane_Flare");
  engine::RegisterComponent<SwitchBack>("SwitchBack");
}
