#pragma once

#include "support/standin_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel::standin {

// The stand-in in-process, with the reading of a successful answer that the
// route tests share.
class RouteTest : public StandInFixture
{
protected:
    using Json = nlohmann::ordered_json;

    // The answer's data, after checking that its code is "0000".
    Json okData(const HttpAnswer &answer)
    {
        EXPECT_EQ(answer.code().toStdString(), "0000") << answer.body.toStdString();
        return answer.json().value("data", Json());
    }
};

} // namespace vantrel::standin
