// user: the player's anonymous backend account. `create` asks the backend
// for an account ("CreateUser") and, once it has one, keeps its session
// token under `parseToken` and hands it to the backend client, so every
// later call is made as that account.
//
// The password exists only for the one request: it is never stored, logged
// or kept in memory after the request has been built. Credentials (password,
// install id) come from the operating system's random source, never from
// the gameplay generator; the user name is shown in best-time lists and is
// no secret.
//
// A reply counts as an account only when it is an HTTP 200 whose body is a
// JSON object that passes the backend's success test (no `error` and no
// `isError` member, or `isError` false) and whose `result` holds a non-empty
// text `sessionToken` free of control characters (it must fit in a header). Anything else stores nothing, so the next launch asks
// again.
//
// Depends on game/scripts/parse (the backend client), localStorage,
// engine/base/random. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/base/random.h"

namespace game {

struct CloudCallResult;

namespace user {

// The account request record.
struct AccountRequest {
  std::string username;
  std::string password;
};

// Receives the decoded reply body, or nothing when no body arrived or it
// was not a JSON object. Called once, on success and failure alike.
using Callback = std::function<void(const std::optional<engine::Json>& answer)>;

// Sends "CreateUser" with {password, username}. Returns at once.
void create(const AccountRequest& params, Callback callback = {});

// What a "CreateUser" reply amounts to; pure, for `create` and its tests.
struct CreateOutcome {
  std::optional<engine::Json> answer;       // the callback's argument
  std::optional<std::string> sessionToken;  // set only for a real account
};
CreateOutcome evaluateCreateReply(const CloudCallResult& reply);

// "Robot " + two letters a-z (each upper-cased with probability 1/2) + four
// digits, drawn from the gameplay generator.
std::string drawUserName(engine::Random& random);

// 16 characters from the 36 symbols 0-9 and a-z, a letter upper-cased with
// probability 1/2, from the OS random source. Empty when that source cannot
// be read: then no credential must be made.
std::string drawSecureCode();

inline constexpr std::size_t kSecureCodeLength = 16;
inline constexpr const char* kUserNamePrefix = "Robot ";

}  // namespace user
}  // namespace game
