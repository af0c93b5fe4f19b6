-- For wrk: asks for the addresses of a file in turn, and counts the answers that are what they
-- should be. Arguments: the file, a text, and how often each answer must hold that text.
local requests, next_request = {}, 0
local mark, wanted
local threads = {}
sound, unsound = 0, 0

function setup(thread) table.insert(threads, thread) end

function init(args)
  for address in io.lines(args[1]) do table.insert(requests, wrk.format("GET", address)) end
  mark, wanted = args[2], tonumber(args[3])
end

function request()
  next_request = next_request % #requests + 1
  return requests[next_request]
end

function response(status, _, body)
  local at = 0
  for _ = 1, wanted do at = at and body:find(mark, at + 1, true) end
  if status == 200 and at then sound = sound + 1 else unsound = unsound + 1 end
end

-- The last line of output: sound answers a second, and failures of any kind.
function done(summary)
  local errors = summary.errors
  local failures = threads[1]:get("unsound") + errors.connect + errors.read + errors.write
  print(threads[1]:get("sound") / summary.duration * 1e6, failures)
end
