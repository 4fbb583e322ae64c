/*
 * Converts the task enumerations to and from the numbers the platform stores, and gives their
 * translated texts. Status, trigger and action types use lookup tables indexed by the enumerator,
 * so reading back is a linear search with a fallback. The other types share their numbering with
 * the platform and are only clamped or range-checked. Display texts index a static array and give
 * an empty string outside it.
 */
#include "tasksched/TaskEnums.h"

#include "common/base/Translate.h"


namespace {
// Platform values in enumeration order.
constexpr int StatusValues[] = {0, 3, 2, 4, 1};
// Platform value 10 is absent, so TriggerTypeFromPlatform(10) falls back to ttCustom, while
// ttSessionStateChange is sent as 11 and ttCustom as 12.
constexpr int TriggerValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
constexpr int ActionValues[] = {0, 5, 6, 7};

// Returns the index of the first entry equal to value, cast to the enumeration; for example,
// StatusValues with 4 finds index 3, which is tsRunning.
template <typename E, size_t N>
E FromTable(const int (&table)[N], int value, E fallback) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == value) return static_cast<E>(i);
  return fallback;
}

template <size_t N>
std::string TextOf(const char* const (&texts)[N], int i) {
  // An out-of-range index, negative included, gives an empty string instead of reading past the
  // array.
  return i >= 0 && i < static_cast<int>(N) ? TrUnits(texts[i]) : std::string();
}
}  // namespace

TWinTaskStatus StatusFromPlatform(int value) { return FromTable(StatusValues, value, tsUnknown); }
// The enumerator indexes the table directly, so only declared enumerators may be passed; the same
// holds for the action and trigger types.
int StatusToPlatform(TWinTaskStatus status) { return StatusValues[status]; }

TWinTaskCompatibility CompatibilityFromPlatform(int value) {
  if (value <= 0) return tcAT;
  // Values 1 to 3 keep their number, so tcXP is 1 and tcWin7 is 3; 7 becomes tcWin10, which
  // CompatibilityToPlatform then sends as 4.
  return value > 3 ? tcWin10 : static_cast<TWinTaskCompatibility>(value);
}
int CompatibilityToPlatform(TWinTaskCompatibility compatibility) { return compatibility; }

TMultipleInstances InstancesFromPlatform(int value) {
  return value >= 0 && value <= 3 ? static_cast<TMultipleInstances>(value) : miIgnoreNew;
}
int InstancesToPlatform(TMultipleInstances instances) { return instances; }

TWinTaskActionType ActionTypeFromPlatform(int value) { return FromTable(ActionValues, value, taExec); }
int ActionTypeToPlatform(TWinTaskActionType type) { return ActionValues[type]; }

TWinTaskTriggerType TriggerTypeFromPlatform(int value) { return FromTable(TriggerValues, value, ttCustom); }
int TriggerTypeToPlatform(TWinTaskTriggerType type) { return TriggerValues[type]; }

TLogonType LogonTypeFromPlatform(int value) {
  return value >= 0 && value <= 6 ? static_cast<TLogonType>(value) : ltNone;
}
int LogonTypeToPlatform(TLogonType type) { return type; }

std::string StatusText(TWinTaskStatus status) {
  static const char* const texts[] = {N_("Unknown"), N_("Ready"), N_("Queued"), N_("Running"), N_("Disabled")};
  return TextOf(texts, status);
}

std::string CompatibilityText(TWinTaskCompatibility compatibility) {
  static const char* const texts[] = {N_("deprecated"), N_("Windows XP"), N_("Windows Vista"), N_("Windows 7"),
                                      N_("Windows 10")};
  return TextOf(texts, compatibility);
}

std::string ActionTypeText(TWinTaskActionType type) {
  static const char* const texts[] = {N_("Start a program"), N_("File handler"), N_("Send an email"),
                                      N_("Display a message")};
  return TextOf(texts, type);
}

std::string TriggerTypeText(TWinTaskTriggerType type) {
  // ttMonthly and ttMonthlyDow both show as "Monthly".
  static const char* const texts[] = {
      N_("On an event"), N_("One time"), N_("Daily"), N_("Weekly"), N_("Monthly"), N_("Monthly"),
      N_("On idle"), N_("On task creation/modification"), N_("At startup"), N_("At log on"),
      N_("On session state change"), N_("Custom trigger")};
  return TextOf(texts, type);
}

std::string WeekOfMonthText(int week) {
  static const char* const texts[] = {N_("First"), N_("Second"), N_("Third"), N_("Fourth"), N_("Last")};
  return TextOf(texts, week);
}

int PriorityToPlatform(TThreadPriority priority) {
  // Indexed by the enumerator: tpIdle is sent as 10, tpNormal as 5 and tpTimeCritical as 0, so a
  // lower number means a higher priority.
  static constexpr int values[] = {10, 9, 7, 5, 3, 1, 0};
  return values[priority];
}

TThreadPriority PriorityFromPlatform(int value) {
  switch (value) {
    case 0: return tpTimeCritical;
    case 1: return tpHighest;
    case 2:
    case 3: return tpHigher;
    case 7:
    case 8: return tpLower;
    case 9: return tpLowest;
    case 10: return tpIdle;
    // Values 4 to 6 and anything outside 0..10 read as tpNormal, and 2 and 8 join their
    // neighbours, so each enumerator survives a round trip through PriorityToPlatform.
    default: return tpNormal;
  }
}
