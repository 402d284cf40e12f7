namespace lw::adminlib {}
