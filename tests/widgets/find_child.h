#pragma once

#include <QObject>
#include <QtGlobal>

namespace kojiban::test {

// A window's control by its object name, as a user's tools find it. A control that is not there
// ends the test at once, naming what was looked for.
template <class T> T *child(const QObject *parent, const char *name) {
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(parent->objectName()),
               T::staticMetaObject.className(), name);
    return found;
}

template <class T> T *child(const QObject &parent, const char *name) {
    return child<T>(&parent, name);
}

} // namespace kojiban::test
