#pragma once

namespace vantrel::standin {

class AccountStore;
class Clock;
class Database;
class LiveChannel;
class ObjectStore;
class SignInCodes;
class UploadTokens;
struct CloudSettings;

// The parts of the stand-in that route modules and seeds work with. They
// all live as long as the server.
struct StandInContext
{
    Database &database;
    Clock &clock;
    AccountStore &accounts;
    SignInCodes &signInCodes;
    UploadTokens &uploadTokens;
    ObjectStore &objects;
    LiveChannel &live;
    CloudSettings &cloud;
};

} // namespace vantrel::standin
