namespace lw::platform::posix {}
