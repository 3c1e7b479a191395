#pragma once

#include <QString>

#include <exception>

// The one table that turns any account or sync failure into a message for the user, in the chosen language:
// OfflineException, ApiException by its code ("wrong_code" with "left", "locked" with "minutes" …), and a
// general text for everything else.
QString authErrorText(const std::exception_ptr& error, bool isEnglish);
