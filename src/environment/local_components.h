// Localising a label or an image once, when it is created.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace engine {
template <class T>
class Describer;
}

// On a text label whose design-time text is a localisation key: the text becomes its
// translation (upper-cased when asked, then used as a format with the translations of `val`
// and `val1`), and the component removes itself.
class LocalTxt : public engine::Component {
 public:
  bool ToUpper = false;
  std::string val;   // key of {0}; "" = unused
  std::string val1;  // key of {1}; "" = unused (and {1} only counts with `val` set)

  void Awake() override;
  static void describe(engine::Describer<LocalTxt>& d);
};

// On an image: the picture becomes the current language's texture for `localizedKey`.
class LocalImg : public engine::Component {
 public:
  std::string localizedKey;

  void Awake() override;
  static void describe(engine::Describer<LocalImg>& d);
};
