// user: the anonymous account. See user.h.
#include "scripts/user.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/base/log.h"
#include "scripts/localStorage.h"
#include "scripts/parse.h"

namespace game::user {

namespace {

constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr const char* kDigits = "1234567890";
constexpr const char* kSymbols = "1234567890abcdefghijklmnopqrstuvwxyz";
constexpr int kNameLetters = 2;
constexpr int kNameDigits = 4;
constexpr int kHttpOk = 200;

// The backend's own success test on a reply object.
bool passesSuccessTest(const engine::Json& body) {
  const auto isError = body.find("isError");
  if (isError != body.end()) return isError->is_boolean() && !isError->get<bool>();
  return !body.contains("error");
}

// A token goes into a header of every later call: one with a line break or
// another control character could never be sent, and a stored one is never
// replaced, so such a reply makes no account.
bool usableAsHeader(const std::string& token) {
  for (const char ch : token) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

CreateOutcome evaluateCreateReply(const CloudCallResult& reply) {
  CreateOutcome out;
  if (reply.isError || !reply.response || reply.response->empty()) return out;
  engine::Json body = engine::Json::parse(*reply.response, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return out;
  out.answer = body;
  if (reply.status != kHttpOk || !passesSuccessTest(body)) return out;
  const auto result = body.find("result");
  if (result == body.end() || !result->is_object()) return out;
  const auto token = result->find("sessionToken");
  if (token == result->end() || !token->is_string()) return out;
  std::string text = token->get<std::string>();
  if (text.empty() || !usableAsHeader(text)) return out;
  out.sessionToken = std::move(text);
  return out;
}

void create(const AccountRequest& params, Callback callback) {
  const engine::Json body = {{"password", params.password}, {"username", params.username}};
  // The client may be replaced (tests) before the reply comes: the token
  // goes only to the client that made the call, if it still exists.
  Parse& caller = parse();
  Parse* client = &caller;
  const engine::LifetimeToken clientAlive = caller.lifetime();
  caller.callCloudCode(
      "CreateUser", body,
      [client, clientAlive, callback = std::move(callback)](const CloudCallResult& reply) {
        CreateOutcome outcome = evaluateCreateReply(reply);
        if (outcome.sessionToken) {
          localStorage().write(LocalStorage::Keys::parseToken, *outcome.sessionToken);
          if (clientAlive.alive()) client->setSessionToken(*outcome.sessionToken);
          engine::log::print("user: account created");
        } else {
          engine::log::printParts("user: no account this time (",
                                  reply.isError ? std::string("no answer")
                                                : "status " + std::to_string(reply.status),
                                  ")");
        }
        if (callback) callback(outcome.answer);
      });
}

std::string drawUserName(engine::Random& random) {
  std::string name = kUserNamePrefix;
  for (int i = 0; i < kNameLetters; ++i) {
    char c = kLetters[random.range(26) - 1];
    if (random.uniform() < 0.5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name += c;
  }
  for (int i = 0; i < kNameDigits; ++i) name += kDigits[random.range(10) - 1];
  return name;
}

std::string drawSecureCode() {
  std::string code = engine::secureRandomString(kSecureCodeLength, kSymbols);
  std::array<std::uint8_t, kSecureCodeLength> caseBits{};
  if (code.size() != kSecureCodeLength || !engine::secureRandomBytes(caseBits.data(), caseBits.size())) {
    return {};
  }
  for (std::size_t i = 0; i < code.size(); ++i) {
    const auto c = static_cast<unsigned char>(code[i]);
    if (std::isalpha(c) && (caseBits[i] & 1u)) code[i] = static_cast<char>(std::toupper(c));
  }
  return code;
}

}  // namespace game::user
