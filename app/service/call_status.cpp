#include "service/call_status.h"

#include <QStringView>

namespace vantrel {

bool CallStatus::alreadyDone() const
{
    if (outcome != CallOutcome::Refused || ok())
        return false;
    // The backend's ways of saying that the state asked for is the state it
    // holds: a create that finds its record, an action on a row that has had
    // it, a removal of what is gone.
    static const QStringView kinds[] = {
        u"已存在", u"已处理", u"已退款", u"已提现", u"不存在", u"已是", u"已经", u"已删除",
        u"已被删除", u"已绑定", u"已接受", u"已拒绝", u"已取消", u"已添加",
    };
    for (QStringView kind : kinds)
        if (message.contains(kind))
            return true;
    return false;
}

} // namespace vantrel
