#pragma once

// What a notice at the bottom of the window reports; the view gives each tone its colour.
enum class NoticeTone {
    Warning, // the user's input was refused (red accent)
    Plain,   // a neutral remark about what just happened
    Info,    // something that happened elsewhere, such as on another day
    Success, // good news
    Failure, // something outside the user's control failed
    Error,   // a failure the user must act on
};
