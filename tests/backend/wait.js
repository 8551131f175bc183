// Polls a URL until it answers 200 or the deadline passes; exit 0 on success.
// Usage: node wait.js URL DEADLINE_MS [PID]   (gives up at once when PID dies)
'use strict';

const [url, deadlineArg, pidArg] = process.argv.slice(2);
const deadline = Date.now() + Number(deadlineArg || 30000);
const pid = pidArg ? Number(pidArg) : 0;
// Pause between attempts; each attempt is bounded by its own time-out.
const kRetryMs = 100;

function alive() {
  if (!pid) return true;
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

async function main() {
  while (Date.now() < deadline) {
    if (!alive()) {
      console.error(`wait.js: process ${pid} ended before ${url} answered`);
      process.exit(1);
    }
    try {
      const res = await fetch(url, { signal: AbortSignal.timeout(2000) });
      if (res.status === 200) process.exit(0);
    } catch (e) {
      // not up yet
    }
    await new Promise((r) => setTimeout(r, kRetryMs));
  }
  console.error(`wait.js: ${url} did not answer in time`);
  process.exit(1);
}

main();
