// Placeholder until the page is built: the shell shows it under its page key.
export function DisksPage() {
  return <section data-page-content="disks" />;
}
