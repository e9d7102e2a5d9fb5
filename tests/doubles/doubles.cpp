/*
 * In-memory doubles for the services. Settings live in a map keyed "section/key". The fake clock
 * queues deadline calls and runs them only when the test advances or fires it. The message boxes
 * record each box and return scripted answers at once.
 */
#include "doubles.h"

#include <algorithm>

namespace kojiban::test {

StoredEntry MemorySettingsStore::read(const QString &section, const QString &key) {
    // Unreadable reports Foreign rather than Missing, as for a store that is not the program's
    // own.
    if (!readable)
        return {StoredEntry::State::Foreign, {}};
    const auto found = values.constFind(section + QLatin1Char('/') + key);
    if (found == values.cend())
        return {StoredEntry::State::Missing, {}};
    return {StoredEntry::State::Text, *found};
}

bool MemorySettingsStore::write(const QString &section, const QString &key, const QString &value) {
    if (!readable || !writable)
        return false;
    // A refused write does not count in `writes`.
    ++writes;
    values.insert(section + QLatin1Char('/') + key, value);
    return true;
}

void FakeClock::callAt(std::chrono::nanoseconds deadline, QObject *context,
                       std::function<void()> fn) {
    pending_.push_back({deadline, context, std::move(fn)});
}

void FakeClock::advance(std::chrono::nanoseconds by) {
    monotonic += by;
    // Calls may arm new calls; take the due ones out first.
    std::vector<Pending> due;
    // stable_partition keeps due calls in the order they were armed. They leave the queue before
    // any runs, so a call armed from inside one waits for a later advance even when already due.
    auto firstLater =
        std::stable_partition(pending_.begin(), pending_.end(),
                              [this](const Pending &p) { return p.deadline <= monotonic; });
    std::move(pending_.begin(), firstLater, std::back_inserter(due));
    pending_.erase(pending_.begin(), firstLater);
    // A call whose context object has been destroyed is dropped unrun.
    for (auto &call : due)
        if (call.context)
            call.fn();
}

void FakeClock::fireEarly() {
    auto due = std::move(pending_);
    pending_.clear();
    for (auto &call : due)
        if (call.context)
            call.fn();
}

float ScriptedRandom::next() {
    // Counts every draw, also those after the script runs out.
    ++draws;
    if (values.empty())
        return 0.5f;
    const float value = values.front();
    values.pop_front();
    return value;
}

void ScriptedMessageBoxes::inform(QWidget *owner, const QString &text) {
    shown.append({Kind::Inform, text, owner});
    if (whileShown)
        whileShown();
    if (events_)
        events_->append(QStringLiteral("box closed"));
}

void ScriptedMessageBoxes::inform(QWidget *owner, const QString &text,
                                  const std::function<void()> &answered) {
    shown.append({Kind::Inform, text, owner});
    if (whileShown)
        whileShown();
    // The answer callback runs before the box is logged as closed.
    answered();
    if (events_)
        events_->append(QStringLiteral("box closed"));
}

void ScriptedMessageBoxes::refuse(QWidget *owner, const QString &text) {
    shown.append({Kind::Refuse, text, owner});
    if (whileShown)
        whileShown();
}

bool ScriptedMessageBoxes::ask(QWidget *owner, const QString &text) {
    shown.append({Kind::Ask, text, owner});
    if (whileShown)
        whileShown();
    return answerYes;
}

} // namespace kojiban::test
