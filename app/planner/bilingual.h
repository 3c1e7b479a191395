#pragma once

#include <QString>

namespace planner {

// A user-visible text in both languages; the view picks one with the screen's language when it draws.
struct Bilingual {
    QString ar;
    QString en;
    QString in(bool english) const { return english ? en : ar; }
    bool operator==(const Bilingual&) const = default;
};

} // namespace planner
