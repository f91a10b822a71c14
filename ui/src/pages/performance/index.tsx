// Placeholder until the page is built: the shell shows it under its page key.
export function PerformancePage() {
  return <section data-page-content="performance" />;
}
