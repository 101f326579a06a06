/*
 * Reads a user object through JsonReader: the one-argument form takes the id from "sub", the other
 * from the key it is given; userkey and picture are read as optional strings, the rest through
 * integer() and string().
 */
#include "services/tools/UserInfoResponse.h"

#include "core/JsonReader.h"

using namespace Qt::StringLiterals;

UserInfoResponse UserInfoResponse::fromJson(const JsonReader& json) {
    return fromJson(json, "sub"_L1);
}

UserInfoResponse UserInfoResponse::fromJson(const JsonReader& json, QLatin1StringView idKey) {
    UserInfoResponse user;
    user.id = json[idKey].integer();
    user.username = json["username"_L1].string();
    user.email = json["email"_L1].string();
    user.firstname = json["firstname"_L1].string();
    user.lastname = json["lastname"_L1].string();
    user.fullname = json["fullname"_L1].string();
    user.userkey = json["userkey"_L1].optionalString();
    user.picture = json["picture"_L1].optionalString();
    return user;
}
