#pragma once

#include "links/page_catalogue.h"
#include "os/clock.h"
#include "os/message_boxes.h"
#include "os/settings_store.h"

#include <QString>

namespace kojiban {

// One carriage return and no line feed between the two sentences.
inline const QString reminderQuestion = QStringLiteral(
    "There maybe an update to this software available\rDo you want to check for an update?");

// Run once at start-up: asks about updates once more than fourteen days lie between the stored
// date and today, and remembers when it last asked.
void remindOfUpdate(SettingsStore &settings, const Clock &clock, MessageBoxes &messages,
                    PageOpener &pages);

} // namespace kojiban
