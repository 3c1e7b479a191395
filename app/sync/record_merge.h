#pragma once

#include "sync/sync_records.h"

#include <QString>
#include <QStringList>

// The three-way merge of one record: this device's data and the server's, each compared field by field with the
// data the server last confirmed to this device (the base). Plain data in, plain data out.
namespace syncing {

// What to do with a field both sides changed to different values.
enum class Collisions {
    Ask,        // leave the record unmerged and name the fields: the user chooses
    KeepMine,   // this device's value wins
    KeepServer, // the server's value wins
};

struct RecordMerge {
    bool clean = false; // merged holds the record; false when the user has to choose
    Json merged;        // the merged data; null when the record ends deleted
    QStringList fields; // the fields both sides changed to different values, in the record's order
};

// A field changed on one side only takes that side's value. A balance changed on both sides (an account's
// "balance" while its currency stayed, and each amount of the savings' "values") becomes
// server + (mine - base), rounded to the cent, so that both sides' bookings count. Anything else changed on
// both sides to different values collides. A record deleted on one side merges only when the other side did
// not change it; deletion against an edit, and a record without a base (null), stay whole-record choices.
RecordMerge mergeRecord(const QString& kind, const Json& base, const Json& mine, const Json& server,
                        Collisions collisions = Collisions::Ask);

// The same data, whichever of 5 and 5.0 holds a number and whichever way it arrived.
bool sameData(const Json& a, const Json& b);

} // namespace syncing
