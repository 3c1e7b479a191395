/*
 * Keeps the ends and amounts of a transfer as text and turns them into checked numbers on demand.
 * A change of source, destination or sent text ends in recompute(), which converts the sent amount
 * into the received text unless that was typed by hand. Labels and the rate line are built from
 * the current ends when asked for. check() parses the texts afresh, so no number is stored between
 * edits. The notebook data is held by reference and must outlive the form.
 */
#include "wallet/transfer_form.h"

#include "core/currency.h"
#include "core/notebook_data.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"

namespace wallet {

TransferForm::TransferForm(const NotebookData& data, std::optional<double> amount, const std::optional<QString>& from,
                           const std::optional<QString>& to)
    : data_(data), refs_(allRefs(data)) {
    // from_ is settled first because to_ is compared with it. An unknown source becomes the first
    // ref, or an empty string when there are none.
    from_ = from && refs_.contains(*from) ? *from : refs_.value(0);
    to_ = to && refs_.contains(*to) && *to != from_ ? *to : firstOtherThan(from_);
    if (amount)
        sentText_ = amountText(*amount);
    recompute();
}

// Gives ref itself back when the list holds no other entry, so both ends can then be equal.
QString TransferForm::firstOtherThan(const QString& ref) const {
    for (const QString& r : refs_)
        if (r != ref)
            return r;
    return ref;
}

QStringList TransferForm::toRefs() const {
    QStringList out;
    for (const QString& r : refs_)
        if (r != from_)
            out << r;
    return out;
}

void TransferForm::setFrom(const QString& ref) {
    from_ = ref;
    if (to_ == from_)
        to_ = firstOtherThan(from_);
    // The flag must drop before recompute(), which would otherwise return early and keep the
    // amount typed for the old pair.
    receivedEdited_ = false;
    recompute();
}

void TransferForm::setTo(const QString& ref) {
    to_ = ref;
    receivedEdited_ = false;
    recompute();
}

void TransferForm::setSentText(const QString& text) {
    sentText_ = text;
    recompute();
}

void TransferForm::setReceivedText(const QString& text) {
    receivedText_ = text;
    receivedEdited_ = true;
}

void TransferForm::recompute() {
    if (receivedEdited_)
        return;
    const auto sent = parseAmount(sentText_);
    // Sent text that cannot be parsed empties the received text, so no outdated conversion stays
    // on show.
    receivedText_ = sent ? amountText(convert(data_, *sent, fromCurrency(), toCurrency())) : QString();
}

const WorldCurrency& TransferForm::fromCurrency() const {
    return refCurrency(data_, from_);
}

const WorldCurrency& TransferForm::toCurrency() const {
    return refCurrency(data_, to_);
}

bool TransferForm::sameCurrency() const {
    return fromCurrency().code == toCurrency().code;
}

double TransferForm::rate() const {
    // With rateOf() giving 2 for the source and 3 for the destination, one source unit makes 1.5
    // destination units.
    return rateOf(data_, toCurrency()) / rateOf(data_, fromCurrency());
}

QString TransferForm::refChoiceText(const QString& ref, bool english) const {
    return refLabel(ref, english) + QStringLiteral("  •  ") +
           money(refBalance(data_, ref), refCurrency(data_, ref).symbol);
}

Bilingual TransferForm::sentLabel() const {
    const QString& symbol = fromCurrency().symbol;
    return {QStringLiteral("المبلغ المحوَّل (") + symbol + u')', QStringLiteral("Amount sent (") + symbol + u')'};
}

Bilingual TransferForm::receivedLabel() const {
    const QString& symbol = toCurrency().symbol;
    return {QStringLiteral("المبلغ المستلَم (") + symbol + u')', QStringLiteral("Amount received (") + symbol + u')'};
}

Bilingual TransferForm::rateLine() const {
    const QString& a = fromCurrency().symbol;
    const QString& b = toCurrency().symbol;
    const QString r = rateText(rate());
    return {QStringLiteral("حسب سعر اليوم: 1 ") + a + QStringLiteral(" = ") + r + u' ' + b +
                QStringLiteral(". إذا حصلت على سعر مختلف، عدّل المبلغ المستلَم."),
            QStringLiteral("Today's rate: 1 ") + a + QStringLiteral(" = ") + r + u' ' + b +
                QStringLiteral(". If you got a different rate, change the received amount.")};
}

TransferForm::Checked TransferForm::check() const {
    Checked out;
    const auto sent = parseAmount(sentText_);
    // Within one currency the received text is ignored, even when edited, and the sent amount
    // counts for both ends.
    const auto received = sameCurrency() ? sent : parseAmount(receivedText_);
    if (!sent || !received || *sent <= 0 || *received <= 0) {
        out.problem = warnings::badAmount();
        return out;
    }
    if (isSavingsRef(from_)) {
        const double balance = refBalance(data_, from_);
        // With 49.9996 in savings, sending 50 passes because the limit is 50.0006, while 50.01 is
        // refused.
        if (*sent > balance + kSavingsTolerance) {
            const QString shown = amountText(balance) + u' ' + fromCurrency().symbol;
            out.problem =
                Bilingual{QStringLiteral("⚠️ رصيد المدخرات ") + shown + QStringLiteral(" فقط"),
                          QStringLiteral("⚠️ Savings only has ") + shown};
            return out;
        }
    }
    out.sent = *sent;
    out.received = *received;
    return out;
}

} // namespace wallet
