/*
 * Turns the click choice into its stored text and back through one rule table.
 */
#include "ClickAction.hpp"

#include "common/UserPreferences.hpp"

namespace {

constexpr const char *configKey = "ClickAction";

// Storing indexes the table by the enum's value, so an entry out of order would save another
// choice's key.
static_assert(inValueOrder(clickActionRules), "one entry per value, in the order of the values");

} // namespace

ClickAction readClickAction()
{
	return preferenceFromText(clickActionRules, readPreferenceText(configKey), ClickAction::Switch);
}

void storeClickAction(ClickAction action)
{
	storePreferenceText(configKey, clickActionRules[static_cast<int>(action)].key,
			    "[Vantelo] Could not save the click preference");
}
