// A rule that would tie itself to a screen.
#include <QtWidgets/QLabel>
