#pragma once

#include "model/customer_data_dic.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/result.h"
#include "service/write_outcome.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// One editable list of the studio's customer dictionary: the entries of one
// type as the summary controller holds them, with create, rename, delete
// and reorder, and for custom fields the choice of the fields in use. The
// lists themselves stay in CustomerSummaryController; this controller
// changes them (by id) only after the backend agreed, except a dragged
// entry, which moves at once and is renumbered or put back by the answer.
class CustomerDataDicManageController : public Controller
{
    Q_OBJECT
public:
    // A write's answer with its call's status. After an unknown outcome, or
    // a refusal that says the state is already so, the dictionary has been
    // read again before the answer comes: a create found in that read, a
    // rename that holds and a delete that is gone answer as done.
    template <class T> using Answer = std::function<void(const Result<T> &result, const CallStatus &status)>;

    static QString paneTag() { return QStringLiteral("customer_data_dic_mark-pane"); }
    static QString choiceTag() { return QStringLiteral("customer_data_dic_mark-choice"); }
    // The management dialog's title, its word and the name dialog's word of a type.
    static QString manageTitle(qint64 type);
    static QString manageWord(qint64 type);
    static QString editWord(qint64 type);
    static bool isSystem(const CustomerDataDic &entry);
    // A result made here, without a request.
    template <class T> static Result<T> localResult(const QString &message)
    {
        return Result<T>{QStringLiteral("10000"), message, std::nullopt};
    }

    explicit CustomerDataDicManageController(qint64 type, QString tag = {}, QObject *parent = nullptr);

    void onInit() override;

    qint64 type() const { return _type; }
    QString tag() const { return _tag; }
    const QList<CustomerDataDic> &dics() const { return _dics; }
    const QList<qint64> &chosenIds() const { return _chosenIds; }
    bool isChosen(qint64 id) const { return _chosenIds.contains(id); }
    // The name typed in the name dialog.
    std::optional<QString> name;

    // The entries of the type that are not deleted, in the summary's order;
    // for custom fields, those in use (pane) or not in use (choice).
    void reloadDics();
    // The dragged entry goes right in front of the target.
    void moveToTarget(qint64 draggedId, qint64 targetId);
    // Own entries numbered 1, 2, … in the order shown; system entries keep theirs.
    void sortDicsByIndex();
    void updateDataDicsSort();
    void fallbackSortDics();
    void toggleChosen(qint64 id);

    // A drop on another entry: the move, the order sent, then renumbered or
    // put back. A drop on itself does nothing (false).
    bool drop(qint64 draggedId, qint64 targetId, Answer<bool> done);

    // False (nothing sent, `done` not called) while a create or rename is in
    // flight. A create whose outcome stayed unknown makes the next create
    // look for it before it sends again, so a second press makes no twin.
    bool createDataDic(CustomerDataDic entry, Answer<QList<CustomerDataDic>> done);
    bool updateDataDic(const CustomerDataDic &entry, Answer<CustomerDataDic> done);
    bool isSaving() const { return _saving; }
    void deleteDataDic(qint64 id, Answer<bool> done);
    void sortDataDics(Answer<bool> done);
    void choiceDataDics(Answer<bool> done);
    void unchoiceDataDics(const QList<qint64> &ids, Answer<bool> done);

    // Reads the studio's dictionary again, then the entries of this list;
    // `done` gets whether the read answered.
    void rereadDics(std::function<void(bool readOk)> done = {});

signals:
    void changed();

private:
    // The summary's entry of the type with that id, or nullptr.
    CustomerDataDic *_summaryEntry(qint64 id) const;
    // The ids of the type's entries held now.
    QSet<qint64> _heldIds() const;
    // The entry of the type named `name` that is not among `before`, read afresh.
    void _findCreated(const QString &name, const QSet<qint64> &before,
                      std::function<void(bool readOk, std::optional<CustomerDataDic> found)> answer);
    void _sendCreate(const CustomerDataDic &entry, const QSet<qint64> &before, Answer<QList<CustomerDataDic>> done);
    // The service's callback for a write: an answer that needs the fresh
    // read reaches `handle` once the dictionary has been read again, as done
    // when `settled` finds in it what the write asked for.
    template <class T>
    Done<Result<T>> _settling(std::function<std::optional<T>()> settled, Answer<T> handle);

    qint64 _type;
    QString _tag;
    QList<CustomerDataDic> _dics;
    QList<qint64> _chosenIds;
    bool _saving = false;
    WriteOutcome::PendingCreate _pendingCreate;
    // The type's entries before the create that may be unsettled.
    QSet<qint64> _createBefore;
};

} // namespace vantrel
