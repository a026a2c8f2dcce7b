#pragma once

namespace vantrel::standin {

struct StandInContext;

// The demo studio's customer register on first run: the six dictionary
// types, customers with tags, custom fields and consumption records,
// birthdays in the coming days, footprints and unregistered visitors. Times
// are relative to the stand-in's clock.
class CustomerSeed
{
public:
    static bool seed(StandInContext &context);
};

} // namespace vantrel::standin
