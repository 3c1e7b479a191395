#pragma once

#include "core/document_text.h"
#include "core/notebook_change.h"
#include "core/notebook_data.h"
#include "core/piece_snapshot.h"

#include <memory>
#include <string>
#include <vector>

// The notebook cut into pieces that change on their own: each day's task list, each day's appointment list,
// each account, transaction and installment plan, and the three small sections (settings, rates, savings).
//
// scan() compares the data with a snapshot of each piece taken at the previous scan (piece_snapshot.h: the
// records' texts by their shared buffers and their other fields as words, nothing hashed) and gives every piece
// that differs a new stamp: a scan costs a pass over the records, not over the notebook's text. Whoever derives
// something from a piece (its text in the document, its sync records) keeps the stamp it derived from and redoes
// only the pieces whose stamp moved.
namespace notebook {

struct Piece {
    quint64 stamp = 0; // a value no piece of any notebook had before; changes when the piece is found changed
    // Where the piece's text lies in the notebook's last document (document()), counted from the start of its
    // list's text, made at textStamp: the document is the only copy of the text, so an unchanged piece is copied
    // from one document into the next.
    std::size_t textAt = 0, textSize = 0;
    quint64 textStamp = 0; // 0: no text yet
};

template <class Record> struct DayPiece : Piece {
    QString day;
    // The day's records as last seen, with their addresses (a group's inside tasks after it): a record replaced
    // by an equal copy leaves the document as it was but not the views, which hold the records' addresses.
    Snapshot seen;
    bool heldGroup = false; // whether a task of the day was a group when seen
};

template <class Record> struct RecordPiece : Piece {
    const Record* source = nullptr; // the record in the notebook
    Snapshot seen;                  // the record as last seen
};

// The lists of pieces, each one stretch of the document's text.
enum class PieceList { TaskDays, AppointmentDays, Accounts, Transactions, Plans, Count };

// Where a list's text lies in the notebook's last document, made at textStamp (the list's stamp then).
struct ListPlace {
    bool placed = false;
    quint64 textStamp = 0;
    std::size_t at = 0, size = 0;
};

template <class Record> using DayPieces = std::vector<std::unique_ptr<DayPiece<Record>>>;
template <class Record> using RecordPieces = std::vector<std::unique_ptr<RecordPiece<Record>>>;

class NotebookPieces {
public:
    // Brings the pieces in line with data: afterwards the i-th piece of each list belongs to the i-th entry of
    // the data's map or list. Returns whether anything differs from the previous scan. Every record is compared.
    bool scan(const NotebookData& data);
    // The same, unless data.revision is the one of the last scan: whoever changes the data touch()es it (the
    // screen state's setState, the sync's writes), so a second look at the same revision finds nothing new.
    bool scanIfTouched(const NotebookData& data);
    // What the scans found since the last call (all of it before the first scan), and forgets it.
    NotebookChange takeChange();
    bool scanned() const { return scanned_; }
    // The newest stamp given so far: moves whenever a scan finds something changed.
    quint64 lastChange() const { return lastChange_; }
    // Moves whenever the list's text in the document changes (a piece of it, or which pieces it holds), so a list
    // that did not change is copied whole into the next document without looking at its pieces.
    quint64 listStamp(PieceList list) const { return listStamps_[std::size_t(list)]; }

    // The task days that hold a group, as of the last scan: groups show on other days' pages, so a page looks
    // at these days instead of all of them.
    const QSet<QString>& groupTaskDays() const { return groupTaskDays_; }
    // Whether the last scan saw data as it is now (it was not touched since).
    bool upToDate(const NotebookData& data) const { return scanned_ && data.revision == scannedRevision_; }

    const DayPieces<TaskItem>& taskDays() const { return taskDays_; }
    const DayPieces<AppointmentItem>& appointmentDays() const { return appointmentDays_; }
    const RecordPieces<WalletAccount>& accounts() const { return accounts_; }
    const RecordPieces<WalletTransaction>& transactions() const { return transactions_; }
    const RecordPieces<InstallmentPlan>& plans() const { return plans_; }

    // The document text of data (scanned first), put together from the pieces' texts; only pieces that
    // changed since their text was made are encoded again. Byte for byte what toJson(data) gives. changed
    // tells whether the text may differ from the one the previous call returned.
    std::shared_ptr<const std::string> document(const NotebookData& data, bool* changed = nullptr);
    // The same after scanIfTouched.
    std::shared_ptr<const std::string> touchedDocument(const NotebookData& data);
    // The same document, planned but not yet put together: the changed pieces are encoded, the bytes of the
    // others are copied by whoever first asks for the text (the save thread). The same object while nothing
    // changed.
    std::shared_ptr<const DocumentText> touchedDocumentText(const NotebookData& data);

private:
    quint64 newStamp();
    bool scanSmallSections(const NotebookData& data, NotebookChange& found);
    std::shared_ptr<const DocumentText> documentOfScan(const NotebookData& data, bool* changed);

    quint64 lastChange_ = 0;
    quint64 documentAt_ = 0; // lastChange_ when document_ was made
    DayPieces<TaskItem> taskDays_;
    DayPieces<AppointmentItem> appointmentDays_;
    RecordPieces<WalletAccount> accounts_;
    RecordPieces<WalletTransaction> transactions_;
    RecordPieces<InstallmentPlan> plans_;
    // The small sections are a few hundred bytes: they are written out at every scan and compared as text.
    std::string head_, rates_, savings_;
    std::shared_ptr<const DocumentText> document_;
    quint64 listStamps_[std::size_t(PieceList::Count)] = {};
    ListPlace listPlaces_[std::size_t(PieceList::Count)];
    bool scanned_ = false;
    quint64 scannedRevision_ = 0;
    NotebookChange found_ = NotebookChange::all(); // what the scans found since takeChange()
    QSet<QString> groupTaskDays_;
};

// The pieces of this notebook, made on first use and kept with it.
NotebookPieces& piecesOf(const NotebookData& data);

} // namespace notebook
