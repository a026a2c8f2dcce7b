#pragma once

#include "model/customer_data_dic.h"
#include "platform/controller.h"
#include "service/write.h"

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
// entry, which moves at once and is renumbered by the answer (put back by a
// refusal). The writes go through the write runner (the wait, the failure
// bars, the fresh read after a lost answer, no twin of a create whose
// answer was lost); every ending that reached the backend has the
// dictionary read again ("customerDictUpdated"), and the lists follow.
class CustomerDataDicManageController : public Controller
{
    Q_OBJECT
public:
    // How a write ended.
    using Ended = std::function<void(WriteEnding ending)>;

    static QString paneTag() { return QStringLiteral("customer_data_dic_mark-pane"); }
    static QString choiceTag() { return QStringLiteral("customer_data_dic_mark-choice"); }
    // The management dialog's title, its word and the name dialog's word of a type.
    static QString manageTitle(qint64 type);
    static QString manageWord(qint64 type);
    static QString editWord(qint64 type);
    static bool isSystem(const CustomerDataDic &entry);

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

    // A drop on another entry: the move, the order sent, then renumbered,
    // put back (refused) or read again (a lost answer). A drop on itself
    // does nothing (false).
    bool drop(qint64 draggedId, qint64 targetId, Ended done);

    void createDataDic(CustomerDataDic entry, Ended done);
    void updateDataDic(const CustomerDataDic &entry, Ended done);
    void deleteDataDic(qint64 id, Ended done);
    // With nothing to sort (only system entries) or nothing chosen, nothing
    // is sent: the warning says so and `done` gets Refused.
    void sortDataDics(Ended done);
    void choiceDataDics(Ended done);
    void unchoiceDataDics(const QList<qint64> &ids, Ended done);

signals:
    void changed();

private:
    // The summary's entry of the type with that id, or nullptr.
    CustomerDataDic *_summaryEntry(qint64 id) const;
    // The studio's own entries in that order, in the places own entries hold.
    void _putInOrder(const QList<qint64> &ownOrder);

    qint64 _type;
    QString _tag;
    QList<CustomerDataDic> _dics;
    QList<qint64> _chosenIds;
};

} // namespace vantrel
