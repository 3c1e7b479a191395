#pragma once

#include "wallet/texts.h"

#include <QString>
#include <QStringList>

#include <optional>

struct NotebookData;
struct WorldCurrency;

// The state of the transfer dialog: the two ends, the typed amounts and whether the received amount was typed
// by hand. While it was not, the received amount follows the amount sent at today's rate.
namespace wallet {

class TransferForm {
public:
    TransferForm(const NotebookData& data, std::optional<double> amount = std::nullopt,
                 const std::optional<QString>& from = std::nullopt, const std::optional<QString>& to = std::nullopt);

    const QStringList& refs() const { return refs_; }
    QStringList toRefs() const; // every ref but the source
    const QString& from() const { return from_; }
    const QString& to() const { return to_; }
    const QString& sentText() const { return sentText_; }
    const QString& receivedText() const { return receivedText_; }
    bool receivedEdited() const { return receivedEdited_; }

    // A new source; the destination moves off it when they meet. Clears the hand-typed flag.
    void setFrom(const QString& ref);
    void setTo(const QString& ref);
    void setSentText(const QString& text);
    // Typing the received amount by hand stops it following the amount sent.
    void setReceivedText(const QString& text);

    const WorldCurrency& fromCurrency() const;
    const WorldCurrency& toCurrency() const;
    bool sameCurrency() const;
    double rate() const; // units of the destination currency per unit of the source currency

    // "Savings (EUR)  •  12.00 €"
    QString refChoiceText(const QString& ref, bool english) const;
    Bilingual sentLabel() const;
    Bilingual receivedLabel() const;
    Bilingual rateLine() const;

    struct Checked {
        double sent = 0;
        double received = 0;
        std::optional<Bilingual> problem;
    };
    // Both amounts must be greater than zero; savings cannot give more than they hold (0.001 of slack).
    Checked check() const;

private:
    void recompute();
    QString firstOtherThan(const QString& ref) const;

    const NotebookData& data_;
    QStringList refs_;
    QString from_;
    QString to_;
    QString sentText_;
    QString receivedText_;
    bool receivedEdited_ = false;
};

// Slack of the savings check, so a balance shown as 50.00 can be moved out whole.
inline constexpr double kSavingsTolerance = 0.001;

} // namespace wallet
