/*
 * Counts SMB2 requests seen on a raw packet socket, grouped by server address. Start opens the
 * socket and starts a thread that runs Listen. Listen rebuilds each TCP direction to or from port
 * 445 into a byte stream, cuts it into length-prefixed frames and walks the SMB2 headers of each
 * compound chain. Every client frame counts as one round trip, labelled with its commands and the
 * pipe or share it went to. Server answers are never counted; they only teach which tree id names
 * which share and which file id names which pipe or share. The mutex guards all of State, which
 * Listen and Snapshot share.
 */
#include "tools/bench/SmbWireCounter.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

namespace lw::bench {
namespace {

// The SMB2 server port; a packet is kept if either of its ports is this one.
constexpr std::uint16_t kSmbPort = 445;
// The fixed SMB2 header size; every body offset below is counted from the header's end.
constexpr std::size_t kHeaderSize = 64;

// SMB2 fields are little-endian, whereas Listen reads the IP and TCP fields big-endian by hand.
std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(Get16(p)) | (static_cast<std::uint32_t>(Get16(p + 2)) << 16);
}
std::uint64_t Get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}

// Indexed by SMB2 command code, from NEGOTIATE at 0 to OPLOCK_BREAK at 18; any larger code maps to
// "UNKNOWN".
const char* CommandName(std::uint16_t command) {
  static const char* const names[] = {
      "NEGOTIATE",     "SESSION_SETUP", "LOGOFF",   "TREE_CONNECT", "TREE_DISCONNECT",
      "CREATE",        "CLOSE",         "FLUSH",    "READ",         "WRITE",
      "LOCK",          "IOCTL",         "CANCEL",   "ECHO",         "QUERY_DIRECTORY",
      "CHANGE_NOTIFY", "QUERY_INFO",    "SET_INFO", "OPLOCK_BREAK"};
  return command < sizeof names / sizeof names[0] ? names[command] : "UNKNOWN";
}

/// Where a request's file id sits in its body, for the commands that name an open file.
std::optional<std::size_t> FileIdOffset(std::uint16_t command) {
  // Offsets are into the body, and the 16-byte file id starts there. CREATE is absent because it
  // names a path, not an open file.
  switch (command) {
    case 6:   // CLOSE
    case 7:   // FLUSH
    case 11:  // IOCTL
    case 14:  // QUERY_DIRECTORY
      return 8;
    case 8:   // READ
    case 9:   // WRITE
    case 17:  // SET_INFO
      return 16;
    case 16:  // QUERY_INFO
      return 24;
    default:
      return std::nullopt;
  }
}

// Reads only the low byte of each 16-bit unit, replacing values of 0x80 and up with '?'. For
// example, 'w',0,'i',0 gives "wi". A trailing odd byte is dropped.
std::string Utf16Name(const std::uint8_t* data, std::size_t length) {
  std::string name;
  for (std::size_t i = 0; i + 1 < length; i += 2)
    name += static_cast<char>(data[i] < 0x80 ? data[i] : '?');
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Expects lower-case names, as Lower produces them in the CREATE case. Any other pipe counts as
// NetApi.
std::string FacilityOfPipe(const std::string& pipe) {
  if (pipe == "winreg") return "Registry";
  if (pipe == "svcctl") return "Services";
  if (pipe == "lsarpc" || pipe == "samr") return "Security";
  return "NetApi";
}

}  // namespace

// One direction of one TCP connection, and what the two directions learned together.
struct SmbWireCounter::State {
  // next is the sequence number expected next. started is set only by a SYN, so connections
  // already open when listening began are never parsed. buffer holds bytes not yet cut into
  // frames.
  struct Stream {
    std::uint32_t next = 0;
    bool started = false;
    std::vector<std::uint8_t> buffer;
  };
  struct Connection {
    std::map<std::uint32_t, std::string> trees;  // tree id → share (upper case)
    std::map<std::string, std::string> files;    // file id bytes → pipe or share name
    // Requests waiting for the answer that names their tree or file, by message id.
    std::map<std::uint64_t, std::string> pendingTrees;
    std::map<std::uint64_t, std::pair<std::uint32_t, std::string>> pendingFiles;
  };
  // (client address, client port, server address): the client's and the server's stream.
  std::map<std::tuple<std::uint32_t, std::uint16_t, std::uint32_t>, std::pair<Stream, Stream>>
      streams;
  // Uses the same key as streams, so the client's requests and the server's answers of one
  // connection share their tree and file maps.
  std::map<std::tuple<std::uint32_t, std::uint16_t, std::uint32_t>, Connection> connections;
  // Keyed by the server's dotted address, the form AddressOf produces.
  std::map<std::string, Counts> counts;
};

SmbWireCounter::SmbWireCounter() : state_(std::make_unique<State>()) {}

SmbWireCounter::~SmbWireCounter() {
  Stop();
}

bool SmbWireCounter::Start(std::string& error) {
  // A SOCK_DGRAM packet socket strips the link-layer header, so each received buffer starts at the
  // IP header; ETH_P_IP limits it to IPv4.
  socket_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
  if (socket_ < 0) {
    error =
        std::string("no raw packet socket (root or CAP_NET_RAW needed): ") + std::strerror(errno);
    return false;
  }
  // Asks for a 32 MiB receive buffer so bursts are not dropped while a packet is parsed; the
  // kernel may grant less.
  const int size = 32 << 20;
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  stop_ = false;
  thread_ = std::thread([this] { Listen(); });
  return true;
}

// The thread sees stop_ within one 50 ms poll time-out. The socket is closed only after the join,
// so Listen never polls a closed descriptor. A second call, as from the destructor, finds nothing
// to join and a socket of -1.
void SmbWireCounter::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

// Returns a copy taken under the lock, so it may be called while Listen runs.
std::map<std::string, SmbWireCounter::Counts> SmbWireCounter::Snapshot() const {
  std::lock_guard lock(mutex_);
  return state_->counts;
}

void SmbWireCounter::Listen() {
  // A packet longer than this buffer arrives cut short; its IP total length then exceeds got, and
  // it is skipped.
  std::vector<std::uint8_t> packet(1 << 17);
  while (!stop_) {
    pollfd wait{socket_, POLLIN, 0};
    // A time-out of zero or an error just loops again, so stop_ is checked at least every 50 ms.
    if (::poll(&wait, 1, 50) <= 0) continue;
    sockaddr_ll from{};
    socklen_t fromLength = sizeof from;
    const ssize_t got = ::recvfrom(socket_, packet.data(), packet.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    // The loopback device shows every packet twice, going out and coming in: the incoming one
    // is counted.
    if (got < 20 || from.sll_pkttype == PACKET_OUTGOING) continue;
    const std::uint8_t* ip = packet.data();
    // Only IPv4 packets carrying TCP go on.
    if ((ip[0] >> 4) != 4 || ip[9] != IPPROTO_TCP) continue;
    // The IP header length is counted in 32-bit words, so 5 means 20 bytes. total is the IP total
    // length field.
    const std::size_t ipHeader = static_cast<std::size_t>(ip[0] & 0x0F) * 4;
    const std::size_t total = static_cast<std::size_t>((ip[2] << 8) | ip[3]);
    // Skips truncated packets and ones with no room for a minimal 20-byte TCP header.
    if (total > static_cast<std::size_t>(got) || ipHeader + 20 > total) continue;
    const std::uint8_t* tcp = ip + ipHeader;
    const std::uint16_t sourcePort = static_cast<std::uint16_t>((tcp[0] << 8) | tcp[1]);
    const std::uint16_t destinationPort = static_cast<std::uint16_t>((tcp[2] << 8) | tcp[3]);
    if (sourcePort != kSmbPort && destinationPort != kSmbPort) continue;
    const std::uint32_t seq = ntohl([&] {
      std::uint32_t value;
      std::memcpy(&value, tcp + 4, 4);
      return value;
    }());
    // The TCP data offset, also counted in 32-bit words.
    const std::size_t tcpHeader = static_cast<std::size_t>(tcp[12] >> 4) * 4;
    const bool syn = (tcp[13] & 0x02) != 0;
    std::uint32_t source, destination;
    std::memcpy(&source, ip + 12, 4);
    std::memcpy(&destination, ip + 16, 4);
    const bool toServer = destinationPort == kSmbPort;
    // Both directions map to the same key of client address, client port and server address; only
    // the stream chosen below differs.
    const auto key = toServer ? std::make_tuple(source, sourcePort, destination)
                              : std::make_tuple(destination, destinationPort, source);
    char serverText[INET_ADDRSTRLEN] = "";
    const std::uint32_t server = toServer ? destination : source;
    ::inet_ntop(AF_INET, &server, serverText, sizeof serverText);

    std::lock_guard lock(mutex_);
    auto& pair = state_->streams[key];
    State::Stream& stream = toServer ? pair.first : pair.second;
    // A SYN, whether from the client or in the server's SYN-ACK, restarts that direction: the
    // first data byte will have sequence seq + 1.
    if (syn) {
      stream = {seq + 1, true, {}};
      continue;
    }
    const std::size_t payload = total - ipHeader - tcpHeader;
    // Skips bare ACKs, and skips streams whose SYN was never seen.
    if (payload == 0 || !stream.started) continue;
    // With next at 1000, a seq of 900 gives a negative signed difference and is dropped as a
    // resend. A seq of 1500 is a gap, so framing restarts at this segment's first byte. The signed
    // difference also copes with sequence-number wrap-around.
    if (seq != stream.next) {
      if (static_cast<std::int32_t>(seq - stream.next) < 0) continue;  // sent again
      stream.buffer.clear();  // a gap: what was buffered cannot be framed any more
    }
    stream.next = seq + static_cast<std::uint32_t>(payload);
    stream.buffer.insert(stream.buffer.end(), tcp + tcpHeader, tcp + tcpHeader + payload);

    State::Connection& connection = state_->connections[key];
    Counts& counts = state_->counts[serverText];
    std::size_t at = 0;
    // Each frame has a 4-byte prefix whose last three bytes are a big-endian length, and the first
    // byte is not read. For example, 00 00 01 2C is a 300-byte frame.
    while (stream.buffer.size() - at >= 4) {
      const std::size_t length = (static_cast<std::size_t>(stream.buffer[at + 1]) << 16) |
                                 (static_cast<std::size_t>(stream.buffer[at + 2]) << 8) |
                                 stream.buffer[at + 3];
      // An incomplete frame stays in the buffer until later segments complete it.
      if (stream.buffer.size() - at - 4 < length) break;
      const std::uint8_t* frame = stream.buffer.data() + at + 4;
      at += 4 + length;
      // A client frame too short for a header, or without the SMB2 protocol id, still counts as
      // one round trip, labelled "other" under Session.
      if (length < kHeaderSize || std::memcmp(frame, "\xFESMB", 4) != 0) {
        if (toServer) {
          ++counts.roundTrips;
          ++counts.byCall["other"];
          ++counts.byFacility["Session"];
        }
        continue;
      }
      // Defaults hold for commands such as NEGOTIATE and SESSION_SETUP, which name no tree or
      // file. call collects every command of the chain, joined by '+'.
      std::string call;
      std::string facility = "Session";
      std::string target;
      // Walks the compound chain: each NextCommand is an offset from the current header, and zero
      // ends the chain.
      for (std::size_t offset = 0; offset + kHeaderSize <= length;) {
        const std::uint8_t* header = frame + offset;
        const std::uint16_t command = Get16(header + 12);
        const std::uint32_t next = Get32(header + 20);
        const std::uint64_t messageId = Get64(header + 24);
        const std::uint32_t treeId = Get32(header + 36);
        const std::uint8_t* body = header + kHeaderSize;
        // The last command's body runs to the frame's end. For a 200-byte frame at offset 120,
        // that is 80 - 64 = 16 bytes.
        const std::size_t bodyLength = (next ? next : length - offset) - kHeaderSize;
        if (toServer) {
          if (!call.empty()) call += '+';
          call += CommandName(command);
          // The path's offset is counted from the header's start. Only the text after the last
          // backslash is kept, so "\\srv\IPC$" gives "IPC$"; with no backslash, npos + 1 wraps to
          // 0 and the whole path is kept.
          if (command == 3 && bodyLength >= 8) {  // TREE_CONNECT: its path
            const std::size_t pathOffset = Get16(body + 4), pathLength = Get16(body + 6);
            if (pathOffset + pathLength <= length - offset) {
              std::string path = Utf16Name(header + pathOffset, pathLength);
              connection.pendingTrees[messageId] = path.substr(path.rfind('\\') + 1);
            }
          }
          // Share names are stored upper-case from the answers. share is empty for a tree whose
          // connect answer was never seen.
          const auto tree = connection.trees.find(treeId);
          const std::string share = tree == connection.trees.end() ? "" : tree->second;
          // On IPC$ the lower-cased name is a pipe and sets the facility. On any other known
          // share, the share is the target and the facility is Files.
          if (command == 5 && bodyLength >= 48) {  // CREATE: its name
            const std::size_t nameOffset = Get16(body + 44), nameLength = Get16(body + 46);
            std::string name = nameOffset + nameLength <= length - offset
                                   ? Lower(Utf16Name(header + nameOffset, nameLength))
                                   : "";
            if (share == "IPC$") {
              target = name;
              facility = FacilityOfPipe(name);
            } else if (!share.empty()) {
              target = share;
              facility = "Files";
            }
            // Remembers, by message id, what the file id in the answer will name: the pipe on
            // IPC$, otherwise the share.
            connection.pendingFiles[messageId] = {treeId, share == "IPC$" ? name : share};
          } else if (const auto fileIdAt = FileIdOffset(command);
                     fileIdAt && bodyLength >= *fileIdAt + 16) {
            const std::string id(reinterpret_cast<const char*>(body + *fileIdAt), 16);
            const auto file = connection.files.find(id);
            if (file != connection.files.end() && target.empty()) target = file->second;
            if (!share.empty() && share != "IPC$") {
              target = share;
              facility = "Files";
            } else if (file != connection.files.end()) {
              facility = FacilityOfPipe(file->second);
            }
          } else if (!share.empty() && share != "IPC$" && command != 4) {
            target = share;
            facility = "Files";
          }
        } else if (Get32(header + 8) == 0) {  // a successful answer
          // The new tree id arrives in the answer's header, so it is read from this header.
          if (command == 3) {
            const auto pending = connection.pendingTrees.find(messageId);
            if (pending != connection.pendingTrees.end()) {
              std::string share = pending->second;
              // Upper-casing makes the "IPC$" comparisons match however the path was written.
              for (char& c : share)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
              connection.trees[treeId] = share;
              connection.pendingTrees.erase(pending);
            }
          } else if (command == 5 && bodyLength >= 80) {
            const auto pending = connection.pendingFiles.find(messageId);
            if (pending != connection.pendingFiles.end()) {
              connection.files[std::string(reinterpret_cast<const char*>(body + 64), 16)] =
                  pending->second.second;
              connection.pendingFiles.erase(pending);
            }
          }
        }
        if (!next) break;
        offset += next;
      }
      // One increment per client frame, however many commands its chain holds.
      if (!toServer) continue;
      ++counts.roundTrips;
      // For example, target "winreg" and call "WRITE" give "winreg WRITE"; with no target,
      // "session NEGOTIATE".
      ++counts.byCall[(target.empty() ? std::string("session") : target) + " " + call];
      ++counts.byFacility[facility];
    }
    // Drops the frames already read; what remains is the start of a frame still incomplete.
    stream.buffer.erase(stream.buffer.begin(),
                        stream.buffer.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace lw::bench
