namespace lw::platform::lab {}
