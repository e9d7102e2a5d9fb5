#pragma once

#include "clock.h"
#include "instance_channel.h"
#include "instance_lock.h"
#include "message_boxes.h"
#include "process_exit.h"
#include "random_source.h"
#include "settings_store.h"
#include "url_opener.h"
#include "window_activation.h"

namespace kojiban {

// Every service of the operating system that the program uses, handed to whoever needs it.
struct Services {
    UrlOpener &urls;
    SettingsStore &settings;
    Clock &clock;
    RandomSource &random;
    InstanceLock &instanceLock;
    InstanceChannel &instanceChannel;
    MessageBoxes &messages;
    ProcessExit &processExit;
    WindowActivation &activation;
};

} // namespace kojiban
