#pragma once

#include <QSet>
#include <QString>

// What changed in the notebook, as the scan of its pieces found it (notebook_pieces.h): the days whose task or
// appointment list changed (added and removed days included, and days whose records were replaced by equal
// copies, since views hold the records' addresses), and which other sections changed. Views refresh only what
// shows something that changed. `everything` stands for a change nobody described (a new notebook, a redraw
// asked for from outside); after it every view refreshes all it shows.
struct NotebookChange {
    bool everything = false;
    QSet<QString> taskDays;
    QSet<QString> appointmentDays;
    // Among the changed task days, those that held or hold a group: groups show on other days' pages.
    QSet<QString> groupTaskDays;
    bool taskDayOrder = false; // task days in another order, whether or not a day's list changed
    bool appointmentDayOrder = false;
    bool accounts = false;
    bool transactions = false;
    bool plans = false;
    bool settings = false;
    bool rates = false;
    bool savings = false;

    static NotebookChange all() {
        NotebookChange change;
        change.everything = true;
        return change;
    }

    bool any() const {
        return everything || tasks() || appointments() || accounts || transactions || plans || settings || rates ||
               savings;
    }
    bool tasks() const { return everything || taskDayOrder || !taskDays.isEmpty(); }
    bool appointments() const { return everything || appointmentDayOrder || !appointmentDays.isEmpty(); }
    bool tasksOn(const QString& day) const { return everything || taskDays.contains(day); }
    bool appointmentsOn(const QString& day) const { return everything || appointmentDays.contains(day); }
    // Whether tasks stored under other days than their page may show differently (open groups, groups done there).
    bool groups() const { return everything || taskDayOrder || !groupTaskDays.isEmpty(); }
    bool wallet() const { return everything || accounts || transactions || plans || settings || rates || savings; }

    void merge(const NotebookChange& other) {
        everything = everything || other.everything;
        taskDays.unite(other.taskDays);
        appointmentDays.unite(other.appointmentDays);
        groupTaskDays.unite(other.groupTaskDays);
        taskDayOrder = taskDayOrder || other.taskDayOrder;
        appointmentDayOrder = appointmentDayOrder || other.appointmentDayOrder;
        accounts = accounts || other.accounts;
        transactions = transactions || other.transactions;
        plans = plans || other.plans;
        settings = settings || other.settings;
        rates = rates || other.rates;
        savings = savings || other.savings;
    }
};
