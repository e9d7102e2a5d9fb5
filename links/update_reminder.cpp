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

void remindOfUpdate(SettingsStore &settings, const Clock &clock, MessageBoxes &messages,
                    PageOpener &pages) {
    // A missing entry or an empty text is a first run. A store or a value that is not one plain
    // text is left exactly as it is, and so is the user's start-up.
    const StoredEntry stored = settings.read(section, key);
    if (stored.state == StoredEntry::State::Missing ||
        (stored.state == StoredEntry::State::Text && stored.text.isEmpty())) {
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
        pages.open(Page::DownloadWebPage);
}

} // namespace kojiban
