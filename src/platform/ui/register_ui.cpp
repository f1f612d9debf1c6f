/*
 * Makes the UI enumerations and components known to the scene system under string names.
 * Enumerations come first, as lists of names with their numbers; the components follow, each with
 * its class and, where it extends another registered component, that base as the second template
 * argument. The order of the component lines matters, because a base has to be registered before
 * the types built on it.
 */
#include "platform/ui/register_ui.h"

#include "platform/scene/describe.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace engine {

void RegisterUiTypes() {
  RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", 0}});
  // The numbers run row by row from the top, three to a row: Upper is 0 to 2, Middle 3 to 5 and
  // Lower 6 to 8.
  RegisterEnum<TextAnchor>({{"UpperLeft", 0},
                            {"UpperCenter", 1},
                            {"UpperRight", 2},
                            {"MiddleLeft", 3},
                            {"MiddleCenter", 4},
                            {"MiddleRight", 5},
                            {"LowerLeft", 6},
                            {"LowerCenter", 7},
                            {"LowerRight", 8}});
  RegisterEnum<ImageType>({{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
  RegisterEnum<FillMethod>({{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
  RegisterEnum<Selectable::Transition>({{"None", 0}, {"ColorTint", 1}});
  RegisterEnum<Navigation::Mode>({{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Automatic", 3}, {"Explicit", 4}});
  RegisterEnum<Slider::Direction>({{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
  // Written by hand, these numbers have to match the enumerators in InputField, which count from 0
  // in declared order. One inserted before Password would move it from 7 to 8 there but not here.
  RegisterEnum<InputField::ContentType>({{"Standard", 0},
                                         {"Autocorrected", 1},
                                         {"IntegerNumber", 2},
                                         {"DecimalNumber", 3},
                                         {"Alphanumeric", 4},
                                         {"Name", 5},
                                         {"EmailAddress", 6},
                                         {"Password", 7},
                                         {"Pin", 8},
                                         {"Custom", 9}});
  // Elastic has its own entry although ScrollRect clamps it just like Clamped.
  RegisterEnum<ScrollRect::MovementType>({{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
  RegisterEnum<ContentSizeFitter::FitMode>({{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});
  RegisterEnum<AnimatorParameter::Kind>({{"Active", 0}, {"Alpha", 1}, {"Scale", 2}, {"Position", 3}});

  RegisterComponent<Canvas>("Canvas");
  RegisterComponent<CanvasGroup>("CanvasGroup");
  RegisterComponent<RectMask2D>("RectMask2D");
  // Mask names RectMask2D as its base and so has to stay below that line. The same goes for Text
  // and Image after Graphic, and for the types based on Selectable.
  RegisterComponent<Mask, RectMask2D>("Mask");
  RegisterComponent<Graphic>("Graphic");
  RegisterComponent<Text, Graphic>("Text");
  RegisterComponent<Image, Graphic>("Image");
  RegisterComponent<Selectable>("Selectable");
  RegisterComponent<Button, Selectable>("Button");
  RegisterComponent<Toggle, Selectable>("Toggle");
  RegisterComponent<ToggleGroup>("ToggleGroup");
  RegisterComponent<Slider, Selectable>("Slider");
  RegisterComponent<Dropdown, Selectable>("Dropdown");
  RegisterComponent<InputField, Selectable>("InputField");
  RegisterComponent<ScrollRect>("ScrollRect");
  RegisterComponent<LayoutElement>("LayoutElement");
  RegisterComponent<LayoutGroup>("LayoutGroup");
  // The row and the column have an empty describe of their own; padding, spacing and the other
  // fields are described by LayoutGroup, their base here.
  RegisterComponent<HorizontalLayoutGroup, LayoutGroup>("HorizontalLayoutGroup");
  RegisterComponent<VerticalLayoutGroup, LayoutGroup>("VerticalLayoutGroup");
  RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
  RegisterComponent<Animator>("Animator");
  RegisterComponent<EventSystem>("EventSystem");
}

}  // namespace engine
