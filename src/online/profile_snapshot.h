// The profile snapshot: the player's stored preferences as one JSON text, uploaded with every
// profile update and written back into the store after a login restores the profile.
#pragma once

#include <string>
#include <string_view>

namespace online {

// Every registered key the store holds a value for, in registry order, with its type letter and
// its value as text (numbers in the C locale, so a snapshot reads the same on every device). The
// session token is left out: restored on another device it would overwrite a fresh session with
// a stale one, and a service has no business keeping tokens inside profiles.
std::string GetStatus();

// Writes the snapshot's values into the store and saves it once. Device-bound keys (containing
// "_setPOS" or "ShowCount") are deleted locally instead; the session token, the key registry and
// the password are never taken from a snapshot; an entry whose value does not parse as its type,
// whose type letter is unknown or differs from the key's registered one is skipped (logged once
// per key). False (logged) when the text is no snapshot at all.
bool RestoreSnapshot(std::string_view text);

}  // namespace online
