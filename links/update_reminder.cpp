#include "update_reminder.h"

#include "links/reminder_date.h"

namespace kojiban {

namespace {

const QString section = QStringLiteral("Settings");
const QString key = QStringLiteral("Duration");

bool rememberNow(SettingsStore &settings, const Clock &clock) {
    return settings.write(section, key, formatReminderDate(clock.localNow()));
}

} // namespace

void UpdateReminder(SettingsStore &settings, const Clock &clock, MessageBoxes &messages,
                    modHelp &help) {
    // Only a missing entry is a first run. A store or a value we cannot read is left exactly as
    // it is (an empty value too), and so is the user's start-up.
    const StoredEntry stored = settings.read(section, key);
    if (stored.state == StoredEntry::State::Missing) {
        rememberNow(settings, clock);
        return;
    }
    if (stored.state != StoredEntry::State::Text)
        return;
    const std::optional<QDateTime> last = parseReminderDate(stored.text);
    if (!last)
        return;
    if (!reminderDue(calendarDaysFromTo(clock.localNow().date(), last->date())))
        return;

    // Asked before any window of the program is shown: the box is a window of its own.
    const bool check = messages.ask(nullptr, reminderQuestion);
    // The date is taken after the answer, and a page opens only once the date is safely stored.
    if (!rememberNow(settings, clock))
        return;
    if (check)
        help.OpenDownloadWebPage();
}

} // namespace kojiban
