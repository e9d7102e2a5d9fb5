#include "system_clock.h"

#include <QTimer>

namespace kojiban {

QDateTime SystemClock::localNow() const {
    return QDateTime::currentDateTime();
}

std::chrono::nanoseconds SystemClock::monotonicNow() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

void SystemClock::callAt(std::chrono::nanoseconds deadline, QObject *context,
                         std::function<void()> fn) {
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(std::max(deadline - monotonicNow(), nanoseconds(0)));
    // A coarse timer may fire several per cent early; a precise one does not.
    QTimer::singleShot(left, Qt::PreciseTimer, context, std::move(fn));
}

} // namespace kojiban
