// Placeholder unit so the library links before its exports arrive.
namespace plotweave {
int LibraryRevision() { return 1; }
}
