#pragma once
// Registers the reward schedule, the sponsor break, the reward controls, the banner and the
// rate prompt.
void RegisterPromoTypes();
