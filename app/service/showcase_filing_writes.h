#pragma once

#include "model/json.h"
#include "platform/events.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace vantrel {

// The writes of one kind's categories or tags, which the backend serves
// alike under their root ("/combo/category", "/portfolio/tag" ...), each
// touching the event the screens that list them read again on. A create is
// found in a fresh read of the whole list by its identity; a change by its
// id and what it sent; a removal refused with `missing` is done already
// (the item is gone); a drag shows the new order before its answer.
struct ShowcaseFilingWrites
{
    const Write &create;
    const Write &update;
    const Write &remove;
    const Write &reorder;

    // `holds(item, sent, change)`: whether a listed item is what a create
    // (`change` false) or a change (true) sent.
    template <class Service, class Holds>
    static ShowcaseFilingWrites declare(const QString &root, EventName touched, const QStringList &identity,
                                        const QString &missing, Holds holds)
    {
        const auto find = [holds](bool change) {
            return [holds, change](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
                Service().getList(context, [holds, change, sent, answer](const auto &items, const CallStatus &status) {
                    const bool found = std::any_of(items.cbegin(), items.cend(),
                                                   [&](const auto &item) { return holds(item, sent, change); });
                    answer({status.ok(), status.ok() && found});
                });
            };
        };
        return {
            declareWrite(Write::post(root + QStringLiteral("/create"), {touched}).creates(identity, find(false))),
            declareWrite(Write::post(root + QStringLiteral("/update"), {touched}).checkedBy(find(true))),
            declareWrite(Write::post(root + QStringLiteral("/remove"), {touched}).alreadyDoneWhen({missing})),
            declareWrite(Write::post(root + QStringLiteral("/reorder"), {touched}).shows(Write::Shows::ShownFirst)),
        };
    }
};

} // namespace vantrel
