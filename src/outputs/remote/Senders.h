// The process-wide registry of the senders of the remote outputs and of the
// locks of their sinks: what the last QX_LOG_Deinit, the ends of the process
// and fork reach. The same rules as the file flusher's (src/files/Flusher.h).
//
// Lock order: the registry's lock, then the sinks' locks, then the senders'
// locks. A record holds its sink's lock and takes its sender's lock for a
// push; a sender's thread takes only its own sender's lock.
#pragma once

#include <mutex>

namespace QuorvixLog::Remote {

class Sender;

// The first registration installs the fork handlers: around fork every lock
// above is held, in that order, so a child starts with them free; the child
// gives up its parent's threads, queues and connections, and starts its own
// thread with its first record.
void registerSender(Sender& sender);
void unregisterSender(Sender& sender) noexcept;
void registerRemoteSinkLock(std::mutex& sinkLock);
void unregisterRemoteSinkLock(std::mutex& sinkLock) noexcept;

// The last QX_LOG_Deinit and unload: every sender writes what is queued for
// Sender::drainTime at most (all at once, not one after another), drops the
// rest and stops; a later record starts it again.
void stopEverySender() noexcept;
// Exit: waits Sender::drainTime at most for every queue to be written;
// stops nothing (threads that still log keep their outputs).
void drainEverySender() noexcept;
// At unload, after every remote output is gone: deletes the registry's
// state. While a sender is still registered it stays.
void releaseSenderRegistry() noexcept;

}  // namespace QuorvixLog::Remote
