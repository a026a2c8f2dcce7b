#pragma once

#include "model/customer.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The merge of one customer (the merged one, deleted by the backend) into
// a main customer found by a search. What the user typed and chose is kept
// until a merge succeeds or the user cancels; a refused merge keeps it all.
class CustomerMergeController : public Controller
{
    Q_OBJECT
public:
    static constexpr int maxLength = 30;

    // `tag`: the list whose CustomerController reloads after a merge.
    CustomerMergeController(Customer srcCustomer, QString tag = {}, QObject *parent = nullptr);

    // The nickname, and "（mobile）" when the customer has one.
    static QString buildLabelStr(const Customer &customer);
    // Whether the candidate stays among the suggestions for the typed text.
    static bool matches(const Customer &candidate, const QString &text);
    // "请输入30个字以内" for a text that is too long, else "".
    static QString lengthMessage(const QString &text);

    const Customer &srcCustomer() const { return _src; }
    QString text() const { return _text; }
    const QList<Customer> &candidates() const { return _candidates; }
    QList<Customer> suggestions() const;
    const std::optional<Customer> &target() const { return _target; }

    // The typed text; one that differs from the chosen customer's label clears the choice.
    void setText(const QString &text);
    void pick(const Customer &candidate);
    // Enter: searches when the text has 1 to 30 characters; false otherwise.
    bool search();
    // Clears the text, the candidates and the choice.
    void reset();

    // False (nothing sent) without a chosen main customer. The write waits
    // behind the loading dialog, tells what went wrong and, after a lost
    // answer, reads the merged customer again (gone: merged); every ending
    // that reached the backend has the register read again. `done` gets the
    // ending and, when the backend holds the merge, the main customer; the
    // state then resets.
    using MergeDone = std::function<void(WriteEnding ending, const std::optional<Customer> &mainCustomer)>;
    bool merge(MergeDone done);

signals:
    void changed();

private:
    Customer _src;
    QString _tag;
    QString _text;
    QList<Customer> _candidates;
    std::optional<Customer> _target;
    quint64 _searchGeneration = 0;
};

} // namespace vantrel
