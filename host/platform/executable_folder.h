#pragma once

#include <QString>

// The folder of the running executable, found without Qt's application object (so the app library can be loaded
// while that object starts). Empty when the system does not say.
QString executableFolder();
