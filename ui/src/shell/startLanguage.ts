import { callCommand } from './callCommand';

/** The language to start in: the settings' `language` when set and not empty, else "en". */
export async function readStartLanguage(): Promise<string> {
  try {
    const answer = await callCommand('get_configs');
    if (answer !== null && typeof answer === 'object' && 'language' in answer) {
      const { language } = answer;
      if (typeof language === 'string' && language !== '') return language;
    }
  } catch (error) {
    console.error('Error fetching language configuration:', error);
  }
  return 'en';
}
