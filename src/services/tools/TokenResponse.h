#pragma once

#include "services/tools/UserInfoResponse.h"

#include <QString>

#include <optional>

class JsonReader;

// The Tools token API's reply to the "token" action. Every member is required but "user".
struct TokenResponse {
    QString accessToken;                  // "access_token"
    QString refreshToken;                 // "refresh_token"
    QString tokenType;                    // "token_type"
    qint64 expiresIn = 0;                 // "expires_in", seconds
    qint64 refreshExpiresIn = 0;          // "refresh_expires_in", seconds
    QString scope;                        // "scope"
    std::optional<UserInfoResponse> user; // "user", its id as "id"

    static TokenResponse fromJson(const JsonReader& json);
    bool operator==(const TokenResponse&) const = default;
};
