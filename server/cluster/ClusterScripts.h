// The checks that must happen inside Redis in one step, as Lua scripts run
// with EVAL (Redis keeps each compiled after its first use).
#pragma once

namespace pegloft::server::scripts {

// An entry of a room's journal, only by the holder of its lease, with the
// stream ID "SEQ-1" named: XADD refuses an ID that is not above the last,
// so nobody appends a number that somebody appended first.
// KEYS lease, stream, owned; ARGV me, id, text, px, previous id ("" for
// the room's first entry, which takes the lease), code.
// 1 kept (or kept already by a try that lost its answer), 0 the lease is
// not ours, -1 somebody else's entry has that number, -2 the entry before
// is not there yet (retried).
constexpr const char* Append = R"(
local holder = redis.call('GET', KEYS[1])
if ARGV[5] == '' then
  if not holder then
    if redis.call('EXISTS', KEYS[2]) == 1 then return 0 end
    redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[4])
    redis.call('SADD', KEYS[3], ARGV[6])
  elseif holder ~= ARGV[1] then return 0 end
elseif holder ~= ARGV[1] then return 0 end
local same = redis.call('XRANGE', KEYS[2], ARGV[2], ARGV[2])
if #same > 0 then
  if same[1][2][2] == ARGV[3] then return 1 end
  return -1
end
if ARGV[5] ~= '' then
  local last = redis.call('XREVRANGE', KEYS[2], '+', '-', 'COUNT', 1)
  if #last == 0 or last[1][1] ~= ARGV[5] then return -2 end
end
redis.call('XADD', KEYS[2], ARGV[2], 'e', ARGV[3])
return 1
)";

// Renews the leases still ours; returns the positions (from 1) of those
// that are not. KEYS leases; ARGV me, px.
constexpr const char* Renew = R"(
local lost = {}
for i, key in ipairs(KEYS) do
  if redis.call('GET', key) == ARGV[1] then
    redis.call('PEXPIRE', key, ARGV[2])
  else
    lost[#lost + 1] = i
  end
end
return lost
)";

// Lets go of the leases still ours, so that others take the rooms at once.
// KEYS leases; ARGV me.
constexpr const char* Release = R"(
for _, key in ipairs(KEYS) do
  if redis.call('GET', key) == ARGV[1] then redis.call('DEL', key) end
end
return 1
)";

// Takes over a room of a dead server once its lease has run out, and
// reads its journal in the same step. Until the room is read back here, a
// mark tells others asking for it to wait. KEYS lease, dead's owned, our
// owned, stream, mark; ARGV me, px, code, most entries.
// {"taken", entries}, {"held", ms the lease has left}, {"gone"} when the
// room has no journal any more.
constexpr const char* Takeover = R"(
if redis.call('EXISTS', KEYS[4]) == 0 then
  redis.call('SREM', KEYS[2], ARGV[3])
  return {'gone'}
end
if not redis.call('SET', KEYS[1], ARGV[1], 'NX', 'PX', ARGV[2]) then
  return {'held', redis.call('PTTL', KEYS[1])}
end
redis.call('SET', KEYS[5], '1', 'PX', ARGV[2])
redis.call('SREM', KEYS[2], ARGV[3])
redis.call('SADD', KEYS[3], ARGV[3])
return {'taken', redis.call('XRANGE', KEYS[4], '-', '+', 'COUNT', ARGV[4])}
)";

// A room has closed: its journal and lease go, if ours. KEYS lease,
// stream, owned; ARGV me, code.
constexpr const char* Remove = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  redis.call('DEL', KEYS[2], KEYS[1])
  redis.call('SREM', KEYS[3], ARGV[2])
end
return 1
)";

// Who serves a room: {"owner", name} for a live owner, {"wait"} while its
// lease or journal waits for another server to take it (or to read it
// back), {"none"}. KEYS lease, stream, takeover mark; ARGV the prefix of
// alive keys.
constexpr const char* Resolve = R"(
local holder = redis.call('GET', KEYS[1])
if holder and redis.call('EXISTS', KEYS[3]) == 1 then return {'wait'} end
if holder then
  if redis.call('EXISTS', ARGV[1] .. holder) == 1 then return {'owner', holder} end
  return {'wait'}
end
if redis.call('EXISTS', KEYS[2]) == 1 then return {'wait'} end
return {'none'}
)";

}  // namespace pegloft::server::scripts
