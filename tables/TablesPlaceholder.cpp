namespace lw::tables {}
