// Placeholder unit so the library links before its exports arrive.
namespace panelry {
int LibraryRevision() { return 1; }
}
