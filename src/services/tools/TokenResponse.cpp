/*
 * Builds a TokenResponse from a token API reply, reading each JSON key into its member.
 */
#include "services/tools/TokenResponse.h"

#include "core/JsonReader.h"

using namespace Qt::StringLiterals;

TokenResponse TokenResponse::fromJson(const JsonReader& json) {
    TokenResponse response;
    response.accessToken = json["access_token"_L1].string();
    response.refreshToken = json["refresh_token"_L1].string();
    response.tokenType = json["token_type"_L1].string();
    response.expiresIn = json["expires_in"_L1].integer();
    response.refreshExpiresIn = json["refresh_expires_in"_L1].integer();
    response.scope = json["scope"_L1].string();
    // A missing "user" leaves the member empty; a present one is decoded with "id" as its id key.
    if (const JsonReader user = json["user"_L1]; !user.isAbsent()) {
        response.user = UserInfoResponse::fromJson(user, "id"_L1);
    }
    return response;
}
