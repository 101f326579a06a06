#pragma once

#include <QLatin1StringView>
#include <QString>

#include <optional>

class JsonReader;

// The signed-in Tools user as the token API describes it: the reply to the "userinfo" action, where
// the id is "sub", and the "user" of the reply to the "token" action, where it is "id". Every member
// is required but "userkey" and "picture".
struct UserInfoResponse {
    qint64 id = 0; // "sub" (userinfo) or "id" (token)
    QString username;
    QString email;
    QString firstname;
    QString lastname;
    QString fullname;
    std::optional<QString> userkey;
    std::optional<QString> picture;

    // The reply to "userinfo".
    static UserInfoResponse fromJson(const JsonReader& json);
    // The user whose id is the member idKey (a literal).
    static UserInfoResponse fromJson(const JsonReader& json, QLatin1StringView idKey);
    bool operator==(const UserInfoResponse&) const = default;
};
