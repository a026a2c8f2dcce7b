#pragma once

#include "model/customer_data_dic.h"
#include "platform/controller.h"
#include "service/result.h"

#include <QList>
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
    template <class T> using Answer = std::function<void(const Result<T> &result)>;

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

    void createDataDic(CustomerDataDic entry, Answer<QList<CustomerDataDic>> done);
    void updateDataDic(const CustomerDataDic &entry, Answer<CustomerDataDic> done);
    void deleteDataDic(qint64 id, Answer<bool> done);
    void sortDataDics(Answer<bool> done);
    void choiceDataDics(Answer<bool> done);
    void unchoiceDataDics(const QList<qint64> &ids, Answer<bool> done);

signals:
    void changed();

private:
    // The summary's entry of the type with that id, or nullptr.
    CustomerDataDic *_summaryEntry(qint64 id) const;

    qint64 _type;
    QString _tag;
    QList<CustomerDataDic> _dics;
    QList<qint64> _chosenIds;
};

} // namespace vantrel
