// Opening a web page in the user's browser.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Hands an http, https or mailto URL to xdg-open (no shell in between, so the URL is never
// interpreted) and returns without waiting for the browser. Other schemes are refused, so data
// can never make the game open a local file or program. False with *error on refusal or when
// xdg-open cannot be started.
bool OpenURL(const std::string& url, std::string* error = nullptr);

// Replaces the launcher (tests record the URL instead); empty = xdg-open again. The scheme
// check still applies.
void SetUrlOpenerForTests(std::function<bool(const std::string& url)> opener);

}  // namespace engine
